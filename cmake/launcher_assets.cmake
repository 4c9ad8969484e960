# The launcher's assets, assembled beside the program (build/assets, found by
# the launcher's asset lookup through the program's folder): pictures drawn
# by tools/gen/gen_launcher_pictures.py and fonts taken from the Debian font
# packages scripts/setup.sh installs (tools/gen/gen_launcher_fonts.py, which
# subsets the Japanese font to the glyph ranges tvxq_jp_glyph_ranges prints).
# Nothing is fetched; a font package that is missing leaves its font out and
# the launcher draws without it. `cmake --install` puts the folder beside the
# installed program.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The subsetter comes with Debian's python3-fonttools, so the fonts step runs
# on the system's interpreter when there is one.
find_program(TVXQ77_FONT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TVXQ77_FONT_PYTHON)
  set(TVXQ77_FONT_PYTHON ${Python3_EXECUTABLE})
endif()

set(_assets ${PROJECT_BINARY_DIR}/assets)
set(_gen ${PROJECT_SOURCE_DIR}/tools/gen)

find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI_RANGES REQUIRED IMPORTED_TARGET imgui)
add_executable(tvxq_jp_glyph_ranges ${_gen}/jp_glyph_ranges.cpp)
target_link_libraries(tvxq_jp_glyph_ranges PRIVATE PkgConfig::IMGUI_RANGES)

set(_pictures verdict_ok.tga verdict_warn.tga verdict_bad.tga verdict_none.tga memcard.tga
              boxart.tga brand_genesis.tga brand_mark.tga pad_genesis.tga pad.tga cart_empty.tga
              cart_red.tga cart_blue.tga cart_yellow.tga cart_green.tga flags.png)
list(TRANSFORM _pictures PREPEND ${_assets}/img/)
add_custom_command(
  OUTPUT ${_pictures}
  COMMAND Python3::Interpreter ${_gen}/gen_launcher_pictures.py ${_assets}/img
  DEPENDS ${_gen}/gen_launcher_pictures.py
  COMMENT "Drawing the launcher's pictures" VERBATIM)

# The installed source fonts are inputs too, so that a package installed
# after the first build brings its font in at the next configure and build.
set(_font_sources)
foreach(_f truetype/lato/Lato-Regular.ttf truetype/noto/NotoSansSymbols2-Regular.ttf
           opentype/noto/NotoSansCJK-Regular.ttc truetype/noto/NotoColorEmoji.ttf)
  if(EXISTS /usr/share/fonts/${_f})
    list(APPEND _font_sources /usr/share/fonts/${_f})
  endif()
endforeach()

add_custom_command(
  OUTPUT ${_assets}/fonts.stamp
  COMMAND ${TVXQ77_FONT_PYTHON} ${_gen}/gen_launcher_fonts.py ${_assets}/fonts
          $<TARGET_FILE:tvxq_jp_glyph_ranges> ${_assets}/fonts.stamp
  DEPENDS ${_gen}/gen_launcher_fonts.py tvxq_jp_glyph_ranges ${_font_sources}
  COMMENT "Assembling the launcher's fonts" VERBATIM)

add_custom_target(tvxq_launcher_assets ALL DEPENDS ${_pictures} ${_assets}/fonts.stamp)
add_dependencies(tvxq77 tvxq_launcher_assets)

install(TARGETS tvxq77 RUNTIME DESTINATION bin)
install(DIRECTORY ${_assets}/img ${_assets}/fonts DESTINATION bin/assets)
