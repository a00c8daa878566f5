# The browser build with emscripten: the same game modules with the web side of
# the platform seam, one page with the game folder preloaded into its file system.
# Included from the top-level CMakeLists.txt when EMSCRIPTEN is set.

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
add_compile_options(-Wall -Wextra)
# emscripten's JavaScript tools find their node modules (acorn) through NODE_PATH.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Debian's libstb-dev headers; outside the emscripten sysroot.
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)

# The board's answers to the page's sends and the world view's reads, read as
# on the desktop; the fetching is done by the page (web/board.js).
set(WEB_WORLD_SOURCES ${CMAKE_SOURCE_DIR}/net/board_answer.cpp ${CMAKE_SOURCE_DIR}/net/world_rows.cpp
  ${CMAKE_SOURCE_DIR}/net/world_read.cpp ${CMAKE_SOURCE_DIR}/net/start_answer.cpp)
# The name rule from the tables the host build writes from ICU, which the page cannot link.
set(WEB_NAME_SOURCES ${CMAKE_SOURCE_DIR}/names/name_rule.cpp ${CMAKE_SOURCE_DIR}/names/letters_table.cpp
  ${CMAKE_SOURCE_DIR}/names/utf8.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/names/name_rule.cpp PROPERTIES COMPILE_DEFINITIONS GLOWCHAIN_NAMES_FROM_TABLE)
add_library(glowchain_core STATIC ${CORE_SOURCES} ${WEB_SIDE_SOURCES} ${WEB_WORLD_SOURCES} ${WEB_NAME_SOURCES}
  ${CMAKE_SOURCE_DIR}/app/platform_web.cpp ${CMAKE_SOURCE_DIR}/app/platform_web_board.cpp)
target_include_directories(glowchain_core PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(glowchain_core SYSTEM PRIVATE ${STB_INCLUDE_DIR})
# Debian's header-only nlohmann-json, seen alone: the rest of /usr/include is
# the machine's, not emscripten's.
find_path(NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${NLOHMANN_JSON_DIR}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(glowchain_core SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/json-include)
set_source_files_properties(${CMAKE_SOURCE_DIR}/render/stb_impl.c PROPERTIES COMPILE_OPTIONS -w)
# The fixed-function GL and SDL 1.2 of emscripten.
target_link_options(glowchain_core PUBLIC -sLEGACY_GL_EMULATION=1 -sALLOW_MEMORY_GROWTH=1 -lSDL -lGL)

# The game folder (levels, resolution file, generated images and sounds) comes
# from a desktop build of the asset generator: GLOWCHAIN_HOST_BUILD, configured
# here on first use unless it names an existing desktop build folder.
set(GLOWCHAIN_HOST_BUILD ${CMAKE_BINARY_DIR}/host CACHE PATH "Desktop build folder that makes the game folder")
set(GLOWCHAIN_GAME_DIR ${GLOWCHAIN_HOST_BUILD}/game)
add_custom_target(host_game_data
  COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=EMMAKEN_COMPILER
          sh -c "test -f '${GLOWCHAIN_HOST_BUILD}/CMakeCache.txt' || cmake -S '${CMAKE_SOURCE_DIR}' -B '${GLOWCHAIN_HOST_BUILD}' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null"
  COMMAND ${CMAKE_COMMAND} --build ${GLOWCHAIN_HOST_BUILD} --target game_data
  COMMENT "Making the game folder with the desktop asset generator"
  VERBATIM USES_TERMINAL)
# The name rule's table, written by the host build's make_name_table from ICU.
set(GLOWCHAIN_HOST_NAME_TABLE ${GLOWCHAIN_HOST_BUILD}/names/name_table.inc)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/names/name_table.inc
  COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=EMMAKEN_COMPILER
          sh -c "test -f '${GLOWCHAIN_HOST_BUILD}/CMakeCache.txt' || cmake -S '${CMAKE_SOURCE_DIR}' -B '${GLOWCHAIN_HOST_BUILD}' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null"
  COMMAND ${CMAKE_COMMAND} --build ${GLOWCHAIN_HOST_BUILD} --target name_table
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GLOWCHAIN_HOST_NAME_TABLE} ${CMAKE_BINARY_DIR}/names/name_table.inc
  DEPENDS ${CMAKE_SOURCE_DIR}/names/make_table.cpp ${CMAKE_SOURCE_DIR}/names/letters_icu.cpp
  COMMENT "Writing the name rule's table with the host build"
  VERBATIM USES_TERMINAL)
add_custom_target(host_name_table DEPENDS ${CMAKE_BINARY_DIR}/names/name_table.inc)
add_dependencies(glowchain_core host_name_table)
target_include_directories(glowchain_core PRIVATE ${CMAKE_BINARY_DIR}/names)
set_source_files_properties(${CMAKE_SOURCE_DIR}/names/letters_table.cpp PROPERTIES
  OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/names/name_table.inc)

set(WEB_PAGE_OPTIONS
  -sMINIFY_HTML=0  # the minify step of this emscripten crashes
  -sEXPORTED_RUNTIME_METHODS=callMain,FS,ccall
  -lidbfs.js  # the browser's storage for the player's files
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html
  --pre-js ${CMAKE_SOURCE_DIR}/web/board.js)

add_executable(glowchain ${CMAKE_SOURCE_DIR}/app/main_web.cpp)
set_target_properties(glowchain PROPERTIES SUFFIX ".html"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html;${CMAKE_SOURCE_DIR}/web/board.js;${GLOWCHAIN_GAME_DIR}/data/.generated")
target_link_libraries(glowchain PRIVATE glowchain_core)
target_link_options(glowchain PRIVATE ${WEB_PAGE_OPTIONS}
  "SHELL:--preload-file ${GLOWCHAIN_GAME_DIR}@/" "SHELL:--exclude-file *.generated")
add_dependencies(glowchain host_game_data)

# The replay check under Node.js (glowchain-check.js and .wasm): the page's
# world without a browser, reading the replay, the game folder and the player's
# files from the machine's own file system.
add_executable(glowchain-check ${CMAKE_SOURCE_DIR}/app/main_check_node.cpp)
set_target_properties(glowchain-check PROPERTIES SUFFIX ".js"
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/check-node-pre.js)
target_link_libraries(glowchain-check PRIVATE glowchain_core)
target_link_options(glowchain-check PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/check-node-pre.js")

# The page's course finder (glowchain-course.js and .wasm), run in a Web
# Worker: the game's check of a ghost's or the best game's replay, in an
# instance of its own beside the page's game.
add_executable(glowchain-course ${CMAKE_SOURCE_DIR}/app/main_course_worker.cpp)
set_target_properties(glowchain-course PROPERTIES SUFFIX ".js"
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/course-worker.js)
target_link_libraries(glowchain-course PRIVATE glowchain_core)
target_link_options(glowchain-course PRIVATE -sENVIRONMENT=worker -sEXPORTED_RUNTIME_METHODS=FS,ccall
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/course-worker.js")
add_dependencies(glowchain glowchain-course)

# Installable and playable offline: the app manifest with its two icons beside
# the page, and the worker that caches them all, written from their digests.
set(GLOWCHAIN_WEB_ICON_192 ${GLOWCHAIN_HOST_BUILD}/icons/hicolor/192x192/apps/${GLOWCHAIN_APP_ID}.png)
set(GLOWCHAIN_WEB_ICON_512 ${GLOWCHAIN_HOST_BUILD}/icons/hicolor/512x512/apps/${GLOWCHAIN_APP_ID}.png)
set_property(TARGET glowchain APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/glowchain.webmanifest;${CMAKE_SOURCE_DIR}/web/offline-worker.js;${CMAKE_SOURCE_DIR}/web/offline.cmake")
add_custom_command(TARGET glowchain POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/glowchain.webmanifest ${CMAKE_BINARY_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${GLOWCHAIN_WEB_ICON_192} ${CMAKE_BINARY_DIR}/glowchain-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${GLOWCHAIN_WEB_ICON_512} ${CMAKE_BINARY_DIR}/glowchain-512.png
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_BINARY_DIR} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/offline-worker.js
          -P ${CMAKE_SOURCE_DIR}/web/offline.cmake
  COMMENT "Writing the app manifest, its icons and the offline worker"
  VERBATIM)

# The browser benchmark: the world at full load against a bare batched reference.
add_executable(web_bench ${CMAKE_SOURCE_DIR}/bench/web_bench.cpp ${CMAKE_SOURCE_DIR}/tools/fixtures/full_load.cpp
  ${CMAKE_SOURCE_DIR}/bench/reference.cpp)
set_target_properties(web_bench PROPERTIES SUFFIX ".html"
  LINK_DEPENDS "${GLOWCHAIN_GAME_DIR}/data/.generated")
target_link_libraries(web_bench PRIVATE glowchain_core)
target_link_options(web_bench PRIVATE -sMINIFY_HTML=0
  "SHELL:--preload-file ${GLOWCHAIN_GAME_DIR}@/" "SHELL:--exclude-file *.generated")
add_dependencies(web_bench host_game_data)
set_target_properties(web_bench PROPERTIES EXCLUDE_FROM_ALL ON)

# The page in headless Chromium, driven with puppeteer-core (tests/web/).
enable_testing()
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
# Each with an X server and loopback ports of its own, as the desktop tests: ctest -j runs them side
# by side, a headless Chromium (software WebGL) taking about two cores.
set(NODE_TEST ${CMAKE_SOURCE_DIR}/tests/own_net.sh ${CMAKE_SOURCE_DIR}/tests/with_xvfb.sh ${NODE_EXECUTABLE})
add_test(NAME web_e2e COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/e2e.mjs ${CMAKE_BINARY_DIR} ${GLOWCHAIN_GAME_DIR})
set_tests_properties(web_e2e PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
add_test(NAME web_check_node COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/check_node.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_check_node PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 600)
add_test(NAME web_offline COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/offline.mjs ${CMAKE_BINARY_DIR}
  ${CMAKE_SOURCE_DIR}/web)
set_tests_properties(web_offline PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
# The canvas's shape and pixels, and the panels at a phone's width (screenshots kept in the build).
add_test(NAME web_fit COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/fit.mjs ${CMAKE_BINARY_DIR}
  ${CMAKE_BINARY_DIR}/fit-shots)
set_tests_properties(web_fit PROPERTIES LABELS web PROCESSORS 2 TIMEOUT 240)
add_test(NAME web_records COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/records.mjs ${CMAKE_BINARY_DIR})
set_tests_properties(web_records PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
# A dropped replay file watched with the viewer's keys (the host build records and checks it).
add_test(NAME web_replays COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/replays.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_replays PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 400)
# A record raced in the page: the records' arrows, the ghost's course found by a
# worker, the pace against the host build's checks of both replays, the end panel's curves.
add_test(NAME web_race COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/race.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_race PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 400)
# The World page's rows moved with the arrows and a world run raced, in the page served by a real board.
add_test(NAME web_world_race COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/world_race.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_world_race PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
add_test(NAME web_tabs COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/tabs.mjs ${CMAKE_BINARY_DIR})
set_tests_properties(web_tabs PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
# The page served by a real world board (the desktop build's glowchain-board).
add_test(NAME web_board COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/board.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_board PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
# The day's run from the start panel of the page served by a real board.
add_test(NAME web_daily COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/daily.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_daily PROPERTIES LABELS web PROCESSORS 2 COST 100 TIMEOUT 300)
# The world page in the page served by a real board, the desktop's identity carried to it.
add_test(NAME web_world COMMAND ${NODE_TEST} ${CMAKE_SOURCE_DIR}/tests/web/world.mjs ${CMAKE_BINARY_DIR}
  ${GLOWCHAIN_HOST_BUILD})
set_tests_properties(web_world PROPERTIES LABELS web PROCESSORS 2 COST 200 TIMEOUT 600)
