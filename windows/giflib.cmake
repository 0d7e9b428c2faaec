# giflib for MinGW: its own Makefile makes no usable DLL there, so its eight
# sources are built here into libgif-7.dll and its import library.
cmake_minimum_required(VERSION 3.21)
project(giflib VERSION 5.2.1 LANGUAGES C)
add_library(gif SHARED dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c
    gif_hash.c openbsd-reallocarray.c quantize.c)
set_target_properties(gif PROPERTIES WINDOWS_EXPORT_ALL_SYMBOLS ON
    OUTPUT_NAME gif RUNTIME_OUTPUT_NAME gif-7 PREFIX lib IMPORT_PREFIX lib)
install(TARGETS gif RUNTIME DESTINATION bin ARCHIVE DESTINATION lib LIBRARY DESTINATION lib)
install(FILES gif_lib.h DESTINATION include)
