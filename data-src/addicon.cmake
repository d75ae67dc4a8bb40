# The choice bar's add-word icon ("choice.item.icon.name.add"), drawn by zorvo-data into the
# images folder ("folder.name.image", "images.fileext").
zorvo_data_file(OUTPUT images/AddIcon.png
    COMMAND add-icon ${ZORVO_DATA_DIR}/images/AddIcon.png)
