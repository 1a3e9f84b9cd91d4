#pragma once
// One-time transfer of the XML saves into the database.
class DataTransfer {
public:
    DataTransfer();
    ~DataTransfer();
};
