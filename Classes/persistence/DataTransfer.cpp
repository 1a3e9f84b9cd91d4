#include "persistence/DataTransfer.h"

DataTransfer::DataTransfer() = default;
DataTransfer::~DataTransfer() = default;
