# What `cmake --install` puts on a machine, and the Debian package CPack makes
# of it: the two programs, the desktop entry with its icons and the .sql
# association, the AppStream metadata, the manual pages and the demo's SQL.
include(GNUInstallDirs)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${PROJECT_BINARY_DIR}/packaging)
set(VANTELO_APP_ID example.zelmar.Vantelo)
set(VANTELO_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS vantelo vantelo-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/demo/demo.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/vantelo)

# Debian ships Qt's Portuguese translations (qt6-translations-l10n, which the
# package recommends); elsewhere they go beside the program, where start-up
# also looks for them.
if(WIN32)
  set(_qt_translations_default ON)
else()
  set(_qt_translations_default OFF)
endif()
option(VANTELO_INSTALL_QT_TRANSLATIONS "Install Qt's pt_BR translations beside the program"
       ${_qt_translations_default})
if(VANTELO_INSTALL_QT_TRANSLATIONS)
  get_target_property(_qmake Qt6::qmake IMPORTED_LOCATION)
  execute_process(COMMAND ${_qmake} -query QT_INSTALL_TRANSLATIONS
                  OUTPUT_VARIABLE _qt_tr OUTPUT_STRIP_TRAILING_WHITESPACE)
  install(FILES ${_qt_tr}/qt_pt_BR.qm ${_qt_tr}/qtbase_pt_BR.qm
          DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
endif()

# The icon: the SVG as drawn, and PNGs rendered from it at build time.
add_executable(vantelo-render-icon packaging/rendericon.cpp)
target_link_libraries(vantelo-render-icon PRIVATE Qt6::Gui Qt6::Svg)
vantelo_warnings(vantelo-render-icon)
set(_pngs)
foreach(size ${VANTELO_ICON_SIZES})
  list(APPEND _pngs ${_out}/icons/${size}x${size}.png)
  install(FILES ${_out}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vantelo.png)
endforeach()
add_custom_command(OUTPUT ${_pngs}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons
                   COMMAND vantelo-render-icon ${PROJECT_SOURCE_DIR}/resources/glyphs/vantelo.svg
                           ${_out}/icons ${VANTELO_ICON_SIZES}
                   DEPENDS vantelo-render-icon ${PROJECT_SOURCE_DIR}/resources/glyphs/vantelo.svg
                   COMMENT "Rendering the program's icon")
install(FILES resources/glyphs/vantelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Texts with the version filled in; manual pages and the changelog compressed
# as Debian wants them (no time stamp, so the package is reproducible).
configure_file(${_pkg}/${VANTELO_APP_ID}.metainfo.xml ${_out}/${VANTELO_APP_ID}.metainfo.xml @ONLY)
set(_gz)
foreach(page vantelo.1 vantelo-export.1 changelog)
  configure_file(${_pkg}/${page} ${_out}/${page} @ONLY)
  add_custom_command(OUTPUT ${_out}/${page}.gz
                     COMMAND gzip -9nkf ${_out}/${page}
                     DEPENDS ${_out}/${page})
  list(APPEND _gz ${_out}/${page}.gz)
endforeach()
add_custom_target(vantelo-packaging ALL DEPENDS ${_pngs} ${_gz})

install(FILES ${_pkg}/${VANTELO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/${VANTELO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_out}/vantelo.1.gz ${_out}/vantelo-export.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantelo)
install(FILES ${_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantelo
        RENAME changelog.gz)

# The Debian package (`cpack -G DEB` in the build folder). Its library
# dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vantelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zelmar Sistemas")
set(CPACK_PACKAGE_CONTACT "Zelmar Sistemas <suporte@zelmar.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bancada de SQL para as bases do Zelmar Commerce")
set(CPACK_PACKAGE_DESCRIPTION
    "O Vantelo conecta a bases Oracle, PostgreSQL e a outras configuradas por
apelido, executa SQL em guias de edição, mostra o resultado numa grade
editável e o exporta para planilhas, textos e tabelas locais. O
vantelo-export faz a mesma exportação pela linha de comando.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vantelo)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins Qt loads at run time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, libsqliteodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.zelmar.example/")
set(CPACK_GENERATOR DEB)
include(CPack)

if(VANTELO_TESTS)
  add_test(NAME exporter-version COMMAND vantelo-export --version)
  set_tests_properties(exporter-version PROPERTIES LABELS unit
                       PASS_REGULAR_EXPRESSION "^vantelo-export ${PROJECT_VERSION}\n$")
  # The package built, checked as Debian would, and run from its unpacked tree.
  add_test(NAME package COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${PROJECT_BINARY_DIR})
  set_tests_properties(package PROPERTIES LABELS package TIMEOUT 900)
endif()
if(TARGET test_app_gui)
  # The start-up test opens a file through the desktop entry's command.
  target_compile_definitions(test_app_gui
                             PRIVATE VANTELO_DESKTOP_ENTRY="${_pkg}/${VANTELO_APP_ID}.desktop")
endif()
