# The first step of the end-to-end chain: a fresh world to install into (see KALVOR_E2E_ENV).
#   cmake -DWORLD=<folder> -P PrepareWorld.cmake
if(NOT WORLD)
  message(FATAL_ERROR "WORLD is not set")
endif()
file(REMOVE_RECURSE ${WORLD})
foreach(folder root home/Desktop home/.config home/.local/share home/.cache odbc runtime tmp tools saved testtmp)
  file(MAKE_DIRECTORY ${WORLD}/${folder})
endforeach()
# Qt refuses a runtime folder that others may enter.
file(CHMOD ${WORLD}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The machine's ODBC drivers, with the PostgreSQL driver's connection log off (it leaves a file in /tmp per
# process); no data sources yet.
file(STRINGS /etc/odbcinst.ini drivers)
set(text "")
foreach(line IN LISTS drivers)
  if(line MATCHES "^CommLog")
    set(line "CommLog=0")
  endif()
  string(APPEND text "${line}\n")
endforeach()
file(WRITE ${WORLD}/odbc/odbcinst.ini "${text}")
file(WRITE ${WORLD}/odbc/odbc.ini "")
file(WRITE ${WORLD}/home/.odbc.ini "")

# Tools that would change the machine itself record their calls and change nothing. The file server's tool
# answers as the real one: a share can be deleted only when it was added.
set(record "printf '%s\\n' \"$0\" \"$@\" -- >> '${WORLD}/tools/calls'\n")
foreach(tool apt-get pkexec sudo)
  file(WRITE ${WORLD}/tools/${tool} "#!/bin/sh\n${record}exit 0\n")
endforeach()
file(WRITE ${WORLD}/tools/net "#!/bin/sh\n${record}shares='${WORLD}/tools/shares'
[ \"$1\" = usershare ] || exit 0
case \"$2\" in
add) echo \"$3\" >> \"$shares\" ;;
delete) grep -qxF \"$3\" \"$shares\" 2>/dev/null || exit 255
        grep -vxF \"$3\" \"$shares\" > \"$shares.new\"; mv \"$shares.new\" \"$shares\" ;;
esac
exit 0
")
# The desktop's folder as the desktop's own tool names it; a machine without that tool has none.
file(WRITE ${WORLD}/tools/xdg-user-dir "#!/bin/sh\n[ \"$1\" = DESKTOP ] && echo \"$HOME/Desktop\" || echo \"$HOME\"\n")
foreach(tool apt-get pkexec sudo net xdg-user-dir)
  file(CHMOD ${WORLD}/tools/${tool} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
