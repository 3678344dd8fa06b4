# Every registered form opened on a company with every bill kind, on both engines, on a laptop's
# 1366×768 screen.
tavomi_test(test_form_sweep DB PLATFORM "offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/screen_1366x768.json" SOURCES sweep/form_sweep_test.cpp sweep/form_sweeper.cpp sweep/form_sweeper.h)
target_link_libraries(test_form_sweep PRIVATE tavomi_demo)
# The program folder gets the shipped templates, as at start-up.
target_compile_definitions(test_form_sweep PRIVATE TAVOMI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
