#pragma once
// Makes the shop for the scene reader when "shop.ccbi" names its class "Shop".
#include "eng/Node.h"

class ShopPopupLoader {
public:
    static constexpr const char* className = "Shop";
    static eng::Ptr<eng::Node> loadNode();
};
