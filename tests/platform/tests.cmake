tavomi_test(test_platform CORE SOURCES platform/ini_file_test.cpp platform/single_instance_test.cpp
  platform/sheet_reader_test.cpp platform/xlsx_export_test.cpp platform/receipt_printer_test.cpp)
