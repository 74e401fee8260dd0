# Runs at install time: writes the desktop entry with the installed program's path.
set(QM_EXEC "${CMAKE_INSTALL_PREFIX}/${QM_BINDIR}/quillmor")
# A path with reserved characters is quoted as the desktop entry format asks.
if(QM_EXEC MATCHES "[ \t\"'\\$`]")
  string(REPLACE "\\" "\\\\" QM_EXEC "${QM_EXEC}")
  string(REPLACE "\"" "\\\"" QM_EXEC "${QM_EXEC}")
  string(REPLACE "$" "\\$" QM_EXEC "${QM_EXEC}")
  string(REPLACE "`" "\\`" QM_EXEC "${QM_EXEC}")
  set(QM_EXEC "\"${QM_EXEC}\"")
endif()
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QM_DATADIR}/applications/Tovrane.Quillmor.desktop")
message(STATUS "Installing: ${dest}")
configure_file("${QM_DESKTOP_IN}" "${dest}" @ONLY)
