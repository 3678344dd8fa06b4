tavomi_test(test_ui_app DB SOURCES ui/app/connect_service_test.cpp ui/app/form_helpers_test.cpp ui/app/help_test.cpp
            ui/app/startup_test.cpp ui/app/guarded_application_test.cpp
            ui/app/window_placement_test.cpp)
# The help test reads the guide in docs/guide.
target_compile_definitions(test_ui_app PRIVATE TAVOMI_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVOMI_VERSION="${PROJECT_VERSION}")
