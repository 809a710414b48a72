# How the tree is compiled and linked, for every target.
#
# Sources are compiled in batches (unity build): the Qt, GoogleTest and standard headers are parsed, and
# their inline code compiled, once per batch instead of once per file. The files of one target thus share
# a translation unit with their batch: a helper with internal linkage (static, or in an unnamed namespace)
# needs a name that no other file of its target uses. -DCMAKE_UNITY_BUILD=OFF compiles file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# gold links the large test programs several times faster than the default linker; it comes with binutils.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold KALVOR_LINKER_GOLD)
if(KALVOR_LINKER_GOLD)
  add_link_options(-fuse-ld=gold)
endif()
