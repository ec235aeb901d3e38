# The IEEE vendor lists are Debian's ieee-data, read where the system keeps
# them (/var/lib/ieee-data, refreshed by update-ieee-data, then
# /usr/share/ieee-data); nothing is copied beside the program or installed
# with it. An oui.txt put beside the program by hand is read first.
if(NOT EXISTS /usr/share/ieee-data/oui.txt)
    message(WARNING "No /usr/share/ieee-data/oui.txt: install the ieee-data package "
                    "(scripts/deps) so the program shows vendors")
endif()
