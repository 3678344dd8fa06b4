# The Debian package: built with CPack, unpacked into a throwaway root, started to the login dialog.
add_test(NAME PackageInstallsAndStarts
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
set_tests_properties(PackageInstallsAndStarts PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 300)

# The guide's pictures still render: every line of the screenshot table opens its form on the demo company.
add_test(NAME GuidePicturesRender
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:tavomi-screenshots> --out ${CMAKE_BINARY_DIR}/guide-pictures --guide ${CMAKE_SOURCE_DIR}/docs/guide)
set_tests_properties(GuidePicturesRender PROPERTIES LABELS unit TIMEOUT 300)
