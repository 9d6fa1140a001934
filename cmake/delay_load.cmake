# Delay-loaded system libraries (Windows build).
#
# Windows resolves a program's ordinary imports when the process starts, before
# any of its code runs, and looks for every library that is not one of its
# KnownDLLs in the executable's own folder first. WinHTTP, secur32, crypt32,
# bcrypt, dwmapi and comctl32 are not KnownDLLs: as ordinary imports, a
# dwmapi.dll left in the Downloads folder beside Quarvelin.exe would run inside
# the program. So they are delay-loaded imports: each is loaded on the first
# call of one of its functions, by mingw-w64's __delayLoadHelper2 through the
# hook in src/shell/delay_load_win.cpp, from System32 only.
# tools/release/check_exe.sh fails a build whose ordinary imports are not all
# KnownDLLs.
#
# qv_delay_import(<lib>...): for each, the target qv_delay_<lib>, to link in
# place of <lib>. Its delay-import library is made at configure time with
# dlltool from a .def listing every function mingw-w64's own import library
# lib<lib>.a names (the link keeps only those the program calls), so a newly
# called function needs no list to be kept by hand.
function(qv_delay_import)
  foreach(lib IN LISTS ARGN)
    if(TARGET qv_delay_${lib})
      continue()
    endif()
    find_library(QV_IMPORT_LIB_${lib} NAMES ${lib} REQUIRED NO_CACHE)
    set(dir ${PROJECT_BINARY_DIR}/delay_load)
    set(def ${dir}/${lib}.def)
    set(out ${dir}/lib${lib}_delay.a)
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${QV_IMPORT_LIB_${lib}}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CMAKE_NM} ${QV_IMPORT_LIB_${lib}}: ${err}")
    endif()
    # Each function of an import library has its call thunk (T) beside its
    # __imp_ pointer (I); data exports have no thunk and cannot be delay-loaded.
    string(REGEX MATCHALL "[0-9a-fA-F]+ T [A-Za-z_][A-Za-z0-9_]*" thunks "${symbols}")
    set(text "LIBRARY \"${lib}.dll\"\nEXPORTS\n")
    set(count 0)
    foreach(line IN LISTS thunks)
      string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" name "${line}")
      string(APPEND text "  ${name}\n")
      math(EXPR count "${count} + 1")
    endforeach()
    if(count EQUAL 0)
      message(FATAL_ERROR "no functions found in ${QV_IMPORT_LIB_${lib}}")
    endif()
    file(MAKE_DIRECTORY ${dir})
    file(CONFIGURE OUTPUT ${def} CONTENT "${text}" @ONLY)
    if(NOT EXISTS ${out} OR ${def} IS_NEWER_THAN ${out})
      execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${lib}.dll --output-delaylib ${out}
                      RESULT_VARIABLE status OUTPUT_VARIABLE err ERROR_VARIABLE err)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CMAKE_DLLTOOL} --output-delaylib ${out}: ${err}")
      endif()
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QV_IMPORT_LIB_${lib}})
    add_library(qv_delay_${lib} INTERFACE IMPORTED GLOBAL)
    set_target_properties(qv_delay_${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${out})
  endforeach()
endfunction()

if(WIN32)
  if(NOT CMAKE_DLLTOOL OR NOT CMAKE_NM)
    message(FATAL_ERROR "delay-loaded imports need mingw-w64's dlltool and nm")
  endif()
  qv_delay_import(bcrypt crypt32 secur32 winhttp dwmapi comctl32)
endif()
