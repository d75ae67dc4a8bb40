# The images of the data folder ("folder.name.image", images/): drawn by zorvo-data, never taken
# from elsewhere. The key bubbles' glow.
zorvo_data_file(OUTPUT images/glow.png
    COMMAND glow ${ZORVO_DATA_DIR}/images/glow.png)
