# Lays the program's folder out from resources/: shipped files are refreshed,
# files under "ini" that the shop may have edited are written only when missing.
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f ${files})
    set(dest ${TARGET}/${f})
    if(f MATCHES "^ini/" AND EXISTS ${dest})
        continue()
    endif()
    get_filename_component(dir ${dest} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SOURCE}/${f} ${dest} ONLY_IF_DIFFERENT)
endforeach()
