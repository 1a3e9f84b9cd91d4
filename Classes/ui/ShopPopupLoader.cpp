/*
 * Creates a new shop popup and returns it as a plain node.
 */
#include "ui/ShopPopupLoader.h"

#include "ui/ShopPopup.h"

eng::Ptr<eng::Node> ShopPopupLoader::loadNode() { return eng::Ptr<eng::Node>(ShopPopup::create()); }
