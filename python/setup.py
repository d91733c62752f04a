"""Builds the decoder's shared library with the project's CMake and ships it inside the package, so that
`import x86dec` finds it next to its own files whatever the library path."""

import os
import shutil
import subprocess

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)  # the repository: python/ sits at its top level
LIBRARY = "libx86dec.so"
# The name of the library inside the package: its soname, which no import machinery takes for a module
# (a file ending in ".so" would be listed, by pydoc for one, as a submodule "libx86dec" that fails to
# import). x86dec/_abi.py loads it by this name.
PACKAGED_LIBRARY = "libx86dec.so.4"


class BuildWithLibrary(build_py):
    """build_py, plus the shared library built by CMake and copied into the package."""

    def run(self):
        super().run()
        build_dir = os.path.join(os.path.abspath(self.get_finalized_command("build").build_temp), "cmake")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.check_call(
            ["cmake", "-S", SOURCE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DX86DEC_BUILD_TESTS=OFF"]
        )
        subprocess.check_call(["cmake", "--build", build_dir, "--target", "x86dec_shared", "-j", jobs])
        built = os.path.realpath(os.path.join(build_dir, LIBRARY))
        target = os.path.join(self.build_lib, "x86dec", PACKAGED_LIBRARY)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


class BinaryDistribution(Distribution):
    """The package holds a compiled library: its wheel is tagged for this platform."""

    def has_ext_modules(self):
        return True


setup(cmdclass={"build_py": BuildWithLibrary}, distclass=BinaryDistribution)
