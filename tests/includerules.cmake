# Run by CTest with -P and -DROOT=<source folder>: every "folder/x.h" include of
# a product file must name a folder its own folder may use (the README's
# "Where things are"). A wrong one fails the run, naming the file and line.

cmake_minimum_required(VERSION 3.21)

# The folders below the windows: none of them knows a window of the program.
set(allowed_system   system)
set(allowed_settings settings)
set(allowed_imaging  imaging system)
set(allowed_widgets  widgets imaging)
set(allowed_dialogs  dialogs widgets imaging system)
# The decoding process: its own folder and the decoders it runs.
set(allowed_decoder  decoder imaging system)

# The windows, each above everything in the list before it.
set(below_windows system settings imaging widgets dialogs)
set(allowed_history history ${below_windows})
set(allowed_browser browser ${below_windows})
set(allowed_fileops fileops browser ${below_windows})
set(allowed_app     app browser fileops history ${below_windows})

# What a picture format is, and its codecs, stay within the imaging layer:
# everything above asks the table of formats (imaging/pictureformat.h).
set(imaging_only "^imaging/(formats/|jpeg|bitmap|losslessturn|previewturn)")
# The decoders of other libraries run in the decoding process alone: only
# it and the rows that ask it may name them.
set(external_only "^imaging/external/")

# The windows that know the main window back, by name: the browser and the
# file commands report to it and read its settings.
set(mutual_browser app/main.h app/messages.h)
set(mutual_fileops app/main.h)

set(folders system settings imaging widgets dialogs history browser fileops app decoder)

set(failures 0)
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        # One list element per line; characters that mean something to a
        # CMake list are of no interest here.
        file(READ ${ROOT}/${source} text)
        string(REGEX REPLACE "[][;\\\\]" "_" text "${text}")
        string(REPLACE "\n" ";" lines "${text}")
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(([a-z]+)/[^\"]+)\"")
                continue()
            endif()
            set(header ${CMAKE_MATCH_1})
            set(used ${CMAKE_MATCH_2})
            if(header MATCHES "${imaging_only}" AND NOT folder STREQUAL "imaging")
                message(SEND_ERROR "${source}:${number}: ${line}  (only imaging/ may use ${header})")
                math(EXPR failures "${failures} + 1")
                continue()
            endif()
            if(header MATCHES "${external_only}" AND NOT folder MATCHES "^(imaging|decoder)$")
                message(SEND_ERROR "${source}:${number}: ${line}  (only imaging/ and decoder/ may use ${header})")
                math(EXPR failures "${failures} + 1")
                continue()
            endif()
            if(used IN_LIST allowed_${folder} OR header IN_LIST mutual_${folder})
                continue()
            endif()
            message(SEND_ERROR "${source}:${number}: ${line}  (${folder}/ may not use ${used}/)")
            math(EXPR failures "${failures} + 1")
        endforeach()
    endforeach()
endforeach()

# A product folder the rules above do not name is a folder nobody has placed.
file(GLOB entries RELATIVE ${ROOT} ${ROOT}/*)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${ROOT}/${entry} AND EXISTS ${ROOT}/${entry}/CMakeLists.txt
       AND NOT entry IN_LIST folders
       AND NOT entry MATCHES "^(tests|bench|tools|resources|packaging|docs|scripts|build.*)$")
        message(SEND_ERROR "${entry}/: a folder of the program with no rule of what it may use")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures EQUAL 0)
    message(STATUS "include rules: all includes of ${folders} keep to their folders")
endif()
