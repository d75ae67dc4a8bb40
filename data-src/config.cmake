# The read-only configuration, from config.txt.
zorvo_data_file(OUTPUT config.dat
    COMMAND config config.txt ${ZORVO_DATA_DIR}/config.dat
    DEPENDS config.txt)
