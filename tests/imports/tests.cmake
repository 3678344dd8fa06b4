tavomi_test(test_imports_engine DB CORE SOURCES imports/master_import_test.cpp)
tavomi_test(test_imports_forms DB SOURCES imports/import_wizard_test.cpp)
