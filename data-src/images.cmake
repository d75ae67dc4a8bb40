# The images of the data folder ("folder.name.image", images/): drawn by zorvo-data, never taken
# from elsewhere. The key bubbles' glow.
zorvo_data_file(OUTPUT images/glow.png
    COMMAND glow ${ZORVO_DATA_DIR}/images/glow.png)
# The keyboard panel's wings and the buttons they carry.
foreach(name WingLeft WingRight HideButton ResizeButton)
    zorvo_data_file(OUTPUT images/${name}.png
        COMMAND panel-image ${name} ${ZORVO_DATA_DIR}/images/${name}.png)
endforeach()
