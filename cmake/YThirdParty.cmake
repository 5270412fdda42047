# Third-party libraries the program links, chosen per executable: each imported target, named as
# its find module names it (the folders' find_package calls then keep it), links the shared
# library, or the static archives for an executable whose Y_STATIC_THIRD_PARTY property is true.
# The shipped program is linked that way so that it starts where only X11 (and OpenSSL) is
# installed; the tests keep the shared libraries. Included before the folders.

set(Y_STATIC_THIRD_PARTY_ON "$<BOOL:$<TARGET_PROPERTY:Y_STATIC_THIRD_PARTY>>")

# y_third_party(target INCLUDE dir... SHARED lib... STATIC lib...): the imported target that
# links the SHARED items, or the STATIC ones for an executable asking for archives. Items are
# files or other such targets; $<TARGET_PROPERTY:...> in a link interface reads the executable
# being linked, however many static libraries lie between.
function(y_third_party target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDE;SHARED;STATIC")
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${arg_INCLUDE})
  foreach(item IN LISTS arg_SHARED)
    target_link_libraries(${target} INTERFACE "$<$<NOT:${Y_STATIC_THIRD_PARTY_ON}>:${item}>")
  endforeach()
  foreach(item IN LISTS arg_STATIC)
    target_link_libraries(${target} INTERFACE "$<${Y_STATIC_THIRD_PARTY_ON}:${item}>")
  endforeach()
endfunction()

# y_archive(target DEPENDS item... NAMES name...): an imported static library for the archive
# found under the names, linking the items after it (an archive must precede what it uses).
function(y_archive target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NAMES;DEPENDS")
  find_library(${target}_FILE NAMES ${arg_NAMES} NAMES_PER_DIR REQUIRED)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${target}_FILE}
    INTERFACE_LINK_LIBRARIES "${arg_DEPENDS}")
endfunction()

# y_link_standalone(target): the executable links the archives above, libstdc++ and libgcc
# statically and drops the code nothing calls (every source of ours has its functions in
# sections of their own, see y_options). Sanitized builds keep the shared C++ runtime, which
# their own runtimes expect.
function(y_link_standalone target)
  set_property(TARGET ${target} PROPERTY Y_STATIC_THIRD_PARTY ON)
  target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--as-needed)
  if(NOT Y_SANITIZE AND NOT Y_SANITIZE_THREAD AND NOT Y_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

y_archive(y_archive_z NAMES libz.a)
y_archive(y_archive_bz2 NAMES libbz2.a)
y_archive(y_archive_png NAMES libpng16.a libpng.a DEPENDS y_archive_z m)
# FreeType's archive needs what the library was built with: PNG, zlib and the brotli decoder.
y_archive(y_archive_brotlicommon NAMES libbrotlicommon.a)
y_archive(y_archive_brotlidec NAMES libbrotlidec.a DEPENDS y_archive_brotlicommon)
y_archive(y_archive_freetype NAMES libfreetype.a
  DEPENDS y_archive_png y_archive_z y_archive_brotlidec m)
y_archive(y_archive_ogg NAMES libogg.a)
y_archive(y_archive_flac NAMES libFLAC.a DEPENDS y_archive_ogg m)

find_path(Y_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
find_library(Y_ZLIB_SHARED z REQUIRED)
y_third_party(ZLIB::ZLIB INCLUDE ${Y_ZLIB_INCLUDE_DIR} SHARED ${Y_ZLIB_SHARED} STATIC y_archive_z)

find_path(Y_BZIP2_INCLUDE_DIR bzlib.h REQUIRED)
find_library(Y_BZIP2_SHARED bz2 REQUIRED)
y_third_party(BZip2::BZip2 INCLUDE ${Y_BZIP2_INCLUDE_DIR} SHARED ${Y_BZIP2_SHARED}
  STATIC y_archive_bz2)

find_path(Y_PNG_INCLUDE_DIR png.h REQUIRED)
find_library(Y_PNG_SHARED NAMES png16 png REQUIRED)
y_third_party(PNG::PNG INCLUDE ${Y_PNG_INCLUDE_DIR} SHARED ${Y_PNG_SHARED} STATIC y_archive_png)

find_path(Y_FREETYPE_INCLUDE_DIR ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
find_library(Y_FREETYPE_SHARED freetype REQUIRED)
y_third_party(Freetype::Freetype INCLUDE ${Y_FREETYPE_INCLUDE_DIR} SHARED ${Y_FREETYPE_SHARED}
  STATIC y_archive_freetype)

find_path(Y_FLAC_INCLUDE_DIR FLAC/stream_decoder.h REQUIRED)
find_library(Y_FLAC_SHARED FLAC REQUIRED)
y_third_party(FLAC::FLAC INCLUDE ${Y_FLAC_INCLUDE_DIR} SHARED ${Y_FLAC_SHARED} STATIC y_archive_flac)
