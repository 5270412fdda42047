# cmake -DINPUT=library.yrf -DOUTPUT=source.cpp -P YEmbedResources.cmake
# Writes a C++ source that carries the bytes of a resource library in the program's own data and
# hands them out through YGetEmbeddedResources (io/YProgramGlobals.h).
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "YEmbedResources.cmake needs INPUT and OUTPUT")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no counted repetition).
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
string(REGEX REPLACE "\n    $" "" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
"// Generated from ${name} by cmake/YEmbedResources.cmake; do not edit.
#include \"io/YProgramGlobals.h\"

namespace {

const unsigned char kLibrary[] = {
    ${bytes}
};

} // namespace

YResourceBlock YGetEmbeddedResources()
{
    return {kLibrary, int(sizeof kLibrary)};
}
")
