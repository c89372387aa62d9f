# The browser build (emcmake cmake -S . -B build/web): the runner as a node program, for the
# cross-platform checks, and the page's module.
set(SKIRMISH_WEB_LINK -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)

# skirmish-sim for node: files are the host's files.
add_executable(skirmish-sim src/app/main_sim.cpp)
target_link_libraries(skirmish-sim PRIVATE skirmish_runner skirmish_programs)
target_link_options(skirmish-sim PRIVATE ${SKIRMISH_WEB_LINK} -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sENVIRONMENT=node)

# The page's module, with the game's pictures built in (made by the desktop build's tools, given
# as SKIRMISH_WEB_ASSETS) and the page's own script after it, so that a first visit fetches the
# page, one script and the module.
file(GLOB_RECURSE SKIRMISH_WEB_PICTURES CONFIGURE_DEPENDS ${SKIRMISH_WEB_ASSETS}/egysegek/*.bmp
     ${SKIRMISH_WEB_ASSETS}/epuletek/*.bmp ${SKIRMISH_WEB_ASSETS}/ikonok/*.bmp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/builtin_pictures.cpp
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/embed_pictures.py ${SKIRMISH_WEB_ASSETS}
          ${CMAKE_BINARY_DIR}/builtin_pictures.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/embed_pictures.py ${SKIRMISH_WEB_PICTURES}
  COMMENT "Building the pictures into the page's module")
add_executable(skirmish-web src/web/web_main.cpp ${CMAKE_BINARY_DIR}/builtin_pictures.cpp)
target_link_libraries(skirmish-web PRIVATE skirmish_match skirmish_pixels skirmish_players)
set_target_properties(skirmish-web PROPERTIES OUTPUT_NAME skirmish)
# Room from the start for a large screen's pixels and the pictures: growing the memory on the way
# to the first frame copies it.
target_link_options(skirmish-web PRIVATE -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sMODULARIZE=1
  -sEXPORT_NAME=createSkirmish -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','stringToUTF8','lengthBytesUTF8','FS']"
  "-sEXPORTED_FUNCTIONS=['_malloc','_free']"
  "SHELL:--extern-pre-js ${CMAKE_SOURCE_DIR}/web/strict.js"
  "SHELL:--extern-pre-js ${SKIRMISH_WEB_ASSETS}/../page-texts.js"
  "SHELL:--extern-post-js ${CMAKE_SOURCE_DIR}/web/skirmish-page.js")
set_property(TARGET skirmish-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/strict.js
             ${SKIRMISH_WEB_ASSETS}/../page-texts.js ${CMAKE_SOURCE_DIR}/web/skirmish-page.js)

# The folder a static web server needs: the page, its script with the module's, and the module
# (which holds the pictures and makes the sounds).
set(SKIRMISH_WEB_OUT ${CMAKE_BINARY_DIR}/site)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKIRMISH_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIRMISH_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html
          ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/skirmish.webmanifest
          $<TARGET_FILE_DIR:skirmish-web>/skirmish.js $<TARGET_FILE_DIR:skirmish-web>/skirmish.wasm
          ${SKIRMISH_WEB_OUT}
  DEPENDS skirmish-web web/index.html web/sw.js web/skirmish.webmanifest
  COMMENT "Putting the page together in ${SKIRMISH_WEB_OUT}")
