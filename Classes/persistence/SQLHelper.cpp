#include "persistence/SQLHelper.h"

SQLHelper::SQLHelper() = default;
SQLHelper::~SQLHelper() = default;
void SQLHelper::createDB() {}
void SQLHelper::openTableWithName(const std::string&) {}
void SQLHelper::runQuery(const std::string&, const std::string&) {}
void SQLHelper::saveGameToDB() {}
