# Records the demo of a fresh install: the bot's whole game from a few starts,
# the best by its total as the game's own check of the replay counts it (a game
# the check refuses is never kept). Run in the game folder, with a home of its
# own so that the builder's saves are never touched.
#   cmake -DAUTOPLAY=... -DGAME=... -DGAME_DIR=... -DWORK_DIR=... -DOUTPUT=... -P demo_game.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(home HOME=${WORK_DIR} XDG_DATA_HOME=${WORK_DIR}/data XDG_CONFIG_HOME=${WORK_DIR}/config
  XDG_CACHE_HOME=${WORK_DIR}/cache)
set(best_score -1)
set(best_file "")
# Each wait on the splash screen is another start.
foreach(splash_ms 0 700 1400 2100 2800)
  set(replay ${WORK_DIR}/start-${splash_ms}.glowchain-replay)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${home}
            ${AUTOPLAY} steady --unseen --splash-ms ${splash_ms} --record ${replay}
    WORKING_DIRECTORY ${GAME_DIR}
    RESULT_VARIABLE status
    OUTPUT_QUIET
    ERROR_VARIABLE err)
  if(status EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ${home} ${GAME} --replay ${replay} --check
      WORKING_DIRECTORY ${GAME_DIR}
      RESULT_VARIABLE status
      OUTPUT_VARIABLE out
      ERROR_VARIABLE err)
  endif()
  if(NOT status EQUAL 0 OR NOT out MATCHES "(^|\n)result: [^\n]* total ([0-9]+)")
    message(WARNING "The bot's start after ${splash_ms} ms gave no game (${status}): ${err}")
    continue()
  endif()
  set(score ${CMAKE_MATCH_2})
  if(score GREATER best_score)
    set(best_score ${score})
    set(best_file ${replay})
  endif()
endforeach()
if(best_file STREQUAL "")
  message(FATAL_ERROR "The bot played no game to keep as the demo")
endif()
file(COPY_FILE ${best_file} ${OUTPUT})
message(STATUS "The demo: the bot's game of ${best_score}")
