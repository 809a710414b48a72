# Writes the runtime parts into the installation sources: Runtime/<part>/<package>, each file holding the
# version of the package that the programs are built against here. Setup installs a package whose
# installed version is missing or older (see setup/app/RuntimeInstaller.h).
#
# cmake -DOUTPUT=<SourceFiles folder> -P RuntimeFiles.cmake
if(NOT OUTPUT)
  message(FATAL_ERROR "RuntimeFiles.cmake: OUTPUT is not set")
endif()

# Part 1: windows, the ODBC driver manager and both drivers. Part 2: printing, sealing, mail, calendar, zip.
set(PART_1 libqt6widgets6 libodbc2 libsqliteodbc odbc-postgresql)
set(PART_2 libqt6printsupport6 libsodium23 libcurl4 libical3 libzip4)

foreach(part 1 2)
  set(folder "${OUTPUT}/Runtime/${part}")
  # A package dropped from the list must not linger in the sources.
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  foreach(package IN LISTS PART_${part})
    execute_process(COMMAND dpkg-query -W -f=\${Version} -- ${package}
                    OUTPUT_VARIABLE version RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0 OR version STREQUAL "")
      message(FATAL_ERROR "RuntimeFiles.cmake: the package ${package} is not installed (scripts/install-deps)")
    endif()
    file(WRITE "${folder}/${package}" "${version}\n")
  endforeach()
endforeach()
