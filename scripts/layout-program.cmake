# Lays the program's folder out from resources/. The shop edits "ini" (boot.ini,
# install.ini) and the templates under "Report" (the settings window writes its
# receipt header and footer into them), so those are written only when
# missing; everything else is refreshed.
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f ${files})
    set(dest ${TARGET}/${f})
    string(TOLOWER "${f}" lower)
    if(lower MATCHES "^(ini|report)/" AND EXISTS ${dest})
        continue()
    endif()
    get_filename_component(dir ${dest} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SOURCE}/${f} ${dest} ONLY_IF_DIFFERENT)
    # It holds the database logins: only the shop's account reads it.
    if(lower STREQUAL "ini/install.ini")
        file(CHMOD ${dest} PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
endforeach()
