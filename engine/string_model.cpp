// Not built yet: these operations stop the run with a message saying so.
#include "driver/fatal.h"
#include "engine/string_model.h"

StringModel::StringModel(std::istream&) { FatalStop("StringModel is not built yet"); }
void StringModel::AllocStringModel() { FatalStop("StringModel is not built yet"); }
void StringModel::CalcFORCs() { FatalStop("StringModel is not built yet"); }
void StringModel::ReleaseArrays() {}
