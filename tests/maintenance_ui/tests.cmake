# The backup and restore window, system initialization and the operation log query, driven offscreen.
tavomi_test(test_maintenance_ui DB SOURCES maintenance_ui/maintenance_forms_test.cpp)
