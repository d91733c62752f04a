# Sourced by web/build.sh and web/test.sh. need_packages WHO PACKAGE...: the Debian packages of the list
# that are marked missing get installed when the script runs as root (apt-get), otherwise WHO stops
# naming them. Callers collect the missing ones first: `missing=(); command -v node || missing+=(nodejs)`.
need_packages() {
  local who="$1"
  shift
  [ "$#" -gt 0 ] || return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing $*"
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
  else
    echo "$who needs the Debian packages: $*" >&2
    exit 1
  fi
}
