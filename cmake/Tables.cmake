# Reads the project's data tables (editor/layout.txt, resources/pictures.txt): one row a line,
# fields separated by blanks, lines that start with # are comments. The artwork scripts read the
# same files (scripts/artwork/tables.py).
include_guard(GLOBAL)

# Sets <out> to the table's rows, each row its fields joined by commas. Stops the configuration
# when a row has another number of fields than <fields>, or when one of the <numeric> columns
# (counted from 0) is not a whole number. A change of the table configures the build again.
function(tessaryl_read_table table fields numeric out)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
    file(STRINGS "${table}" lines)

    set(rows)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)

        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()

        string(REGEX REPLACE "[ \t]+" ";" row "${line}")
        list(LENGTH row count)

        if(NOT count EQUAL fields)
            message(FATAL_ERROR "${table}: ${count} fields instead of ${fields} in \"${line}\"")
        endif()

        foreach(column IN LISTS numeric)
            list(GET row ${column} value)

            if(NOT value MATCHES "^[0-9]+$")
                message(FATAL_ERROR "${table}: \"${value}\" is not a whole number in \"${line}\"")
            endif()
        endforeach()

        list(JOIN row "," row)
        list(APPEND rows "${row}")
    endforeach()

    set(${out} "${rows}" PARENT_SCOPE)
endfunction()
