# Platform units sit beside their portable twins with a _win or _posix suffix;
# qv_platform_sources keeps the ones for the platform being built.
function(qv_platform_sources out)
  set(kept)
  foreach(src IN LISTS ARGN)
    if(QV_PLATFORM STREQUAL "win" AND src MATCHES "_posix\\.(cpp|h)$")
      continue()
    endif()
    if(QV_PLATFORM STREQUAL "posix" AND src MATCHES "_win\\.(cpp|h|rc)$")
      continue()
    endif()
    list(APPEND kept ${src})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# qv_header_only(<target> <folder>): an interface target for a header-only
# library in /usr/include/<folder>. Both builds use Debian's copy, but the
# cross compiler must not see the rest of the Linux /usr/include, so the
# target's include folder holds only a link to <folder>.
function(qv_header_only target folder)
  set(dir ${PROJECT_BINARY_DIR}/third_party/${target})
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()

# The system libraries that are not KnownDLLs, as delay-loaded imports.
include(${CMAKE_CURRENT_LIST_DIR}/delay_load.cmake)
