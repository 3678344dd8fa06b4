# The Debian package: built with CPack, unpacked into a throwaway root, started to the login dialog.
add_test(NAME PackageInstallsAndStarts
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
set_tests_properties(PackageInstallsAndStarts PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 300)
