# The platform values are fixed when the program is built; another deployment overrides them here.
set(RAVLO_PLATFORM_DOMAIN "ravlo.io" CACHE STRING "platform domain")
set(RAVLO_WEBAPP_HOST "app.ravlo.io" CACHE STRING "web-app host of the platform")
set(RAVLO_SECOND_SERVICE_HOST "id.ravlo.net" CACHE STRING "second service host of the platform")
set(RAVLO_REVERSE_DOMAIN "io.ravlo" CACHE STRING "reverse-domain prefix of the platform")
set(RAVLO_IDENTIFIER "io.ravlo.desktop.velquin" CACHE STRING "application identifier")
set(RAVLO_SHELL_VERSION "1.0.0.14" CACHE STRING "shell version carried by the panel address")
set(RAVLO_SECRET_CLIENT "ravlo-desktop" CACHE STRING "Secret Service client name")
set(RAVLO_PANEL_ADDRESS "https://${RAVLO_WEBAPP_HOST}/app/velquin?standalone=1&sv=${RAVLO_SHELL_VERSION}")
set(RAVLO_PLATFORM_ORIGIN "https://${RAVLO_WEBAPP_HOST}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_values.h.in ${CMAKE_BINARY_DIR}/generated/build_values.h @ONLY)
add_library(build_values INTERFACE)
target_include_directories(build_values INTERFACE ${CMAKE_BINARY_DIR}/generated)

# embed_file(TARGET input symbol [namespace]): compiles the bytes of input into TARGET as symbol[] / symbol_size.
function(embed_file target input symbol)
  set(ns embedded)
  if(ARGC GREATER 3)
    set(ns ${ARGV3})
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out} -DSYMBOL=${symbol} -DNAMESPACE=${ns} -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${symbol}")
  target_sources(${target} PRIVATE ${out})
endfunction()
