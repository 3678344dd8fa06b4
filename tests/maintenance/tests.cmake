tavomi_test(test_maintenance DB CORE SOURCES maintenance/consistency_test.cpp maintenance/company_fixture.h)
# The tool test runs the built tavomi-check.
add_dependencies(test_maintenance tavomi-check)
target_compile_definitions(test_maintenance PRIVATE TAVOMI_CHECK_EXE="$<TARGET_FILE:tavomi-check>")
# Hostile input also goes through the defaults page and the settlement filters of the forms' layer.
tavomi_test(test_hostile_input DB SOURCES maintenance/hostile_input_test.cpp maintenance/company_fixture.h)
# Backup, restore, initialization and the operation log. The copy's safety tests drive worker
# processes: the stress worker writes while backups run, the restore worker is killed mid-restore.
add_executable(tavomi_restore_worker maintenance/restore_worker.cpp)
target_link_libraries(tavomi_restore_worker PRIVATE tavomi_core)
tavomi_test(test_maintenance_tasks DB CORE SOURCES maintenance/database_copy_test.cpp maintenance/initialization_test.cpp
  maintenance/operation_log_test.cpp maintenance/copy_safety_test.cpp maintenance/auto_backup_test.cpp safety/safety_fixture.cpp safety/safety_fixture.h)
add_dependencies(test_maintenance_tasks tavomi-check tavomi_stress_worker tavomi_restore_worker)
target_compile_definitions(test_maintenance_tasks PRIVATE TAVOMI_CHECK_EXE="$<TARGET_FILE:tavomi-check>"
  TAVOMI_STRESS_WORKER="$<TARGET_FILE:tavomi_stress_worker>" TAVOMI_RESTORE_WORKER="$<TARGET_FILE:tavomi_restore_worker>")
# Moving a company to another database (the company with every bill kind), and tavomi-check --copy-to.
tavomi_test(test_company_move DB CORE SOURCES maintenance/company_move_test.cpp)
target_link_libraries(test_company_move PRIVATE tavomi_demo)
add_dependencies(test_company_move tavomi-check)
target_compile_definitions(test_company_move PRIVATE TAVOMI_CHECK_EXE="$<TARGET_FILE:tavomi-check>")
