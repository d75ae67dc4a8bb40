# The factory copy of the UI configuration: the built-in defaults, which live in zorvo-data.
zorvo_data_file(OUTPUT ZorvoConfig.ini
    COMMAND ui-config ${ZORVO_DATA_DIR}/ZorvoConfig.ini)
