# Build-time settings compiled into the program through one generated header.
# The local profile points everything at the simulators in tools/sim and trusts
# their private roots; the release profile uses the real origins and roots.

set(QV_PKI_DIR "${PROJECT_SOURCE_DIR}/build/pki" CACHE PATH "Private roots of the local simulators")
set(QV_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "The shared folder beside the repository")

# The simulators' fixed ports (QV_SITE_SIM_PORT, QV_DDRAGON_SIM_PORT), shared
# with the shell scripts that start them.
file(STRINGS "${PROJECT_SOURCE_DIR}/tools/sim/ports.sh" qv_sim_ports REGEX "^QV_[A-Z_]+_PORT=[0-9]+$")
foreach(line IN LISTS qv_sim_ports)
  string(REPLACE "=" ";" pair "${line}")
  list(GET pair 0 name)
  list(GET pair 1 port)
  set(${name} ${port})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/sim/ports.sh")
if(NOT QV_SITE_SIM_PORT OR NOT QV_DDRAGON_SIM_PORT)
  message(FATAL_ERROR "tools/sim/ports.sh does not name QV_SITE_SIM_PORT and QV_DDRAGON_SIM_PORT")
endif()

if(QV_PROFILE STREQUAL "release")
  # No built-in guess: the token must only ever go to the community's own site.
  set(default_site "")
  set(default_site_root "")
  set(default_league_root "${QV_SHARED_DIR}/certs/riotgames.pem")
  set(default_ddragon "https://ddragon.leagueoflegends.com")
else()
  execute_process(COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/sim/pki.py ${QV_PKI_DIR}
                  RESULT_VARIABLE pki_rc)
  if(NOT pki_rc EQUAL 0)
    message(FATAL_ERROR "could not create the simulators' private roots in ${QV_PKI_DIR}")
  endif()
  set(default_site "https://127.0.0.1:${QV_SITE_SIM_PORT}")
  set(default_site_root "${QV_PKI_DIR}/site-root.pem")
  set(default_league_root "${QV_PKI_DIR}/league-root.pem")
  set(default_ddragon "https://127.0.0.1:${QV_DDRAGON_SIM_PORT}")
endif()

set(QV_SITE_ORIGIN "${default_site}" CACHE STRING "Origin of the community site, no trailing slash")
set(QV_SITE_ROOT "${default_site_root}" CACHE FILEPATH "Optional pinned root (PEM) for the site; empty = system roots")
set(QV_LEAGUE_ROOT "${default_league_root}" CACHE FILEPATH "Root (PEM) of the League client and live game interfaces")
set(QV_DDRAGON_ORIGIN "${default_ddragon}" CACHE STRING "Origin of Data Dragon")
set(QV_WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/" CACHE STRING "WebView2 download page")
# Microsoft's WebView2 SDK pieces are referenced where they lie, never copied.
set(QV_WEBVIEW2_INCLUDE "${QV_SHARED_DIR}/vendor/webview2/include" CACHE PATH "Folder of Microsoft's WebView2.h")
set(QV_WEBVIEW2_LOADER "${QV_SHARED_DIR}/vendor/webview2/x64/WebView2Loader.dll" CACHE FILEPATH
    "WebView2Loader.dll (x64) embedded in the program; empty = none (the web interface then reports the loader missing)")
set(QV_WEBVIEW2_LICENSE "${QV_SHARED_DIR}/vendor/webview2/LICENSE.txt" CACHE FILEPATH "The loader's licence, added to the licence notices")
if(WIN32)
  foreach(f QV_WEBVIEW2_INCLUDE QV_WEBVIEW2_LOADER)
    if(NOT "${${f}}" STREQUAL "" AND NOT EXISTS "${${f}}")
      message(FATAL_ERROR "${f} not found: ${${f}}")
    endif()
  endforeach()
endif()

function(qv_read_pem var path)
  if(path STREQUAL "")
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "certificate not found: ${path}")
  endif()
  file(READ "${path}" pem)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  set(${var} "${pem}" PARENT_SCOPE)
endfunction()

if(QV_SITE_ORIGIN STREQUAL "")
  message(FATAL_ERROR "QV_SITE_ORIGIN is not set: give the community site's origin, e.g. make release SITE_ORIGIN=https://example.org")
endif()
if(NOT QV_SITE_ORIGIN MATCHES "^https://[^/]+$")
  message(FATAL_ERROR "QV_SITE_ORIGIN must be an https origin without a path or trailing slash: ${QV_SITE_ORIGIN}")
endif()

qv_read_pem(QV_SITE_ROOT_PEM "${QV_SITE_ROOT}")
qv_read_pem(QV_LEAGUE_ROOT_PEM "${QV_LEAGUE_ROOT}")

configure_file(${PROJECT_SOURCE_DIR}/src/build_config.h.in
               ${PROJECT_BINARY_DIR}/generated/build_config.h @ONLY)
