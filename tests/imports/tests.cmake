tavomi_test(test_imports_engine DB CORE SOURCES imports/master_import_test.cpp)
