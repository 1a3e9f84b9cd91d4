#pragma once
// One-time transfer of the XML saves (or, on a fresh install, the default XML files) into
// the database. Holds no state of its own.
#include <string>

class SQLHelper;

class DataTransfer {
public:
    // Rows go through `sql`; without one, through MainClass's helper.
    explicit DataTransfer(SQLHelper* sql = nullptr);
    ~DataTransfer();

    void transferHUDData();
    void transferProductionMaterialData();
    void transferFreeCashData();
    void transferCertData();
    void transferWorldData(const std::string& file);
    void transferQuestData(const std::string& file);

private:
    SQLHelper* sql() const;
    SQLHelper* sql_;
};
