#pragma once
// The options of the analyses across the files of a batch run: --stack,
// --pca [N], --endmembers LIST, --series KEY, --series-label, --set-name.
#include <string>
#include <vector>

#include "driver/batch_options.h"

// args[i] when it is one of them: reads it (and its value, moving i past
// it) and returns true, with error "" or what is wrong with it.
bool ParseSetOption(const std::vector<std::string>& args, std::size_t& i, BatchOptions& o, std::string& error);

// The options together, once every argument was read: "" or the error.
std::string CheckSetOptions(const BatchOptions& o);

// The help text of these options.
const char* SetUsage();

// An end-member given as a point in component space ("pc:1.2,-0.3"):
// true and its coordinates; false for a file name.
bool EndMemberPoint(const std::string& item, std::vector<double>& coordinates);

// The whole text one finite number.
bool ReadWholeNumber(const std::string& text, double& v);
