#pragma once
// Reading a measurement data file: the one entry of the data-file readers.
// The file is the one the Script object names (AGMFileName); its kind is
// told from its first lines (datafiles/file_kinds.h).
#include "engine/data_record.h"

class AGM;

// Reads the file whole into a record that starts from `start` (the header
// settings a header leaves as they are, and the point arrays to reuse when
// they have the room). Every failure is a fatal stop naming the file.
DataFileRecord ReadDataFile(DataFileRecord start);

// "AGM_Read": the file read into a, which takes the record.
void ReadDataFile(AGM& a);
