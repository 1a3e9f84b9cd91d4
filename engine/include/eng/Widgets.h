#pragma once
// Labels, 9-slice sprites, control buttons, menus of image items and progress indicators.
#include <functional>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Sprite.h"

namespace eng {

enum class TextHAlign { Left, Center, Right };

// Text in a TrueType font ("Arial Bold.ttf", or "Arial Bold" which gets ".ttf") or an
// AngelCode bitmap font (.fnt). The texture is rebuilt only when text or style change.
class Label : public Node {
public:
    static Ptr<Label> createWithTTF(const std::string& text, const std::string& font, float size,
                                    const Size& dimensions = Size(), TextHAlign align = TextHAlign::Center);
    // Made even when the font can't be read; it then shows nothing (loadBitmapFont tells).
    static Ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text);
    // Reads a .fnt once per file. False when it can't be used, the reason in lastError()
    // (eng/LoadError.h), which covers every bitmap font read, the labels' own included.
    static bool loadBitmapFont(const std::string& fntFile);
    static const std::string& lastError();
    // Bitmap fonts are read once per file; this forgets them, so the next label reads its
    // .fnt again. Labels made before keep the font they have.
    static void purgeCachedBitmapFonts();
    Label();
    ~Label() override;
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float s);
    float getFontSize() const { return fontSize_; }
    void setFontName(const std::string& f);
    const std::string& getFontName() const { return font_; }
    void setDimensions(const Size& d);  // wrap width (0 = one line)
    void setHorizontalAlignment(TextHAlign a);
    void setTextColor(const Color3B& c) { setColor(c); }
    void enableOutline(const Color4B& c, int px);
    void enableShadow(const Color4B& c, Vec2 offset);
    const Size& getContentSize() const;
    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) override;

private:
    void rebuild() const;
    struct Impl;
    Impl* impl_;
    std::string text_, font_;
    float fontSize_ = 20;
    bool bitmap_ = false;
};

// A picture drawn in nine parts so that it stretches without distorting its corners.
class Scale9Sprite : public Node {
public:
    // Insets default to a third of the picture on each side.
    static Ptr<Scale9Sprite> create(const std::string& fileOrFrame);
    static Ptr<Scale9Sprite> create(const std::string& fileOrFrame, const Rect& capInsets);
    static Ptr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* f);
    Scale9Sprite();
    void setSpriteFrame(SpriteFrame* f);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    void setCapInsets(const Rect& insets);  // in texels of the frame
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getOriginalSize() const;
    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) override;

private:
    Ptr<SpriteFrame> frame_;
    Rect insets_;
    bool insetsSet_ = false;
};

enum class ControlState { Normal, Highlighted, Disabled };

// A button with a 9-slice background per state and an optional title; fires its
// touch-up-inside handler when a touch that began on it ends on it.
class ControlButton : public Layer {
public:
    static Ptr<ControlButton> create(Scale9Sprite* normalBg, Label* title = nullptr);
    static Ptr<ControlButton> create(const std::string& title, const std::string& font, float size,
                                     Scale9Sprite* normalBg);
    ControlButton();
    void setBackgroundForState(Scale9Sprite* bg, ControlState s);
    void setBackgroundSpriteFrameForState(SpriteFrame* f, ControlState s);
    Scale9Sprite* getBackgroundForState(ControlState s) const;
    void setTitleForState(const std::string& t, ControlState s);
    std::string getTitleForState(ControlState s) const;
    void setTitleColorForState(const Color3B& c, ControlState s);
    Label* getTitleLabel() const { return title_; }
    void setTitleLabel(Label* l);
    // When true (the default) the background is sized to the title plus margins.
    void setAdjustBackgroundImage(bool a);
    void setPreferredSize(const Size& s);
    void setZoomOnTouchDown(bool z) { zoomOnTouchDown_ = z; }
    // Same as setPreferredSize: the size a scene file or the game gives the button.
    void setContentSize(const Size& s) override;
    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void setHighlighted(bool h);
    bool isHighlighted() const { return highlighted_; }
    ControlState getState() const;
    void setTouchUpInside(std::function<void(ControlButton*)> fn) { onUp_ = std::move(fn); }
    void setTouchDown(std::function<void(ControlButton*)> fn) { onDown_ = std::move(fn); }
    // Calls the touch-up-inside handler as a real tap would (scripted presses).
    void activate();

    bool onTouchBegan(Touch* t) override;
    void onTouchMoved(Touch* t) override;
    void onTouchEnded(Touch* t) override;
    void onTouchCancelled(Touch* t) override;
    bool hitTest(Vec2 world) const;

private:
    void layout();
    Scale9Sprite* backgroundFor(ControlState s) const;
    Ptr<Scale9Sprite> bgs_[3];
    std::string titles_[3];
    Color3B titleColors_[3];
    bool titleSet_[3] = {false, false, false}, colorSet_[3] = {false, false, false};
    float scaleBeforeZoom_[2] = {1, 1};
    bool zoomed_ = false;
    Label* title_ = nullptr;
    bool enabled_ = true, highlighted_ = false, adjust_ = true, zoomOnTouchDown_ = true, inside_ = false;
    Size preferred_;
    std::function<void(ControlButton*)> onUp_, onDown_;
};

class MenuItemImage : public Node {
public:
    MenuItemImage();
    static Ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                     std::function<void(Node*)> cb);
    static Ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, std::function<void(Node*)> cb);
    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void selected();
    void unselected();
    void activate();
    void setCallback(std::function<void(Node*)> cb) { cb_ = std::move(cb); }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);

private:
    void updateImages();
    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
    bool enabled_ = true, isSelected_ = false;
    std::function<void(Node*)> cb_;
};

// Holds MenuItemImage children and routes taps to them (targeted, priority -128 by default).
// Its lower-left corner sits at its position (0,0 unless moved), so items use its space.
class Menu : public Layer {
public:
    static Ptr<Menu> create();
    static Ptr<Menu> create(const std::vector<MenuItemImage*>& items);
    Menu();
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsHorizontallyWithPadding(float pad);
    void alignItemsVerticallyWithPadding(float pad);
    bool onTouchBegan(Touch* t) override;
    void onTouchMoved(Touch* t) override;
    void onTouchEnded(Touch* t) override;
    void onTouchCancelled(Touch* t) override;

private:
    MenuItemImage* itemAt(Vec2 world) const;
    Ptr<MenuItemImage> selected_;  // kept alive while the touch lasts
    bool enabled_ = true;
};

// Shows a part of a sprite: a bar growing from one side, or a radial sweep (clockwise
// from twelve o'clock).
class ProgressTimer : public Node {
public:
    ProgressTimer();
    enum class Type { Radial, Bar };
    static Ptr<ProgressTimer> create(Sprite* sp);
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    // For bars: which end stays put (0..1 each axis), and which axes grow.
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    void setReverseDirection(bool r) { reverse_ = r; }
    Sprite* getSprite() const { return sprite_; }
    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) override;

private:
    Ptr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percent_ = 0;
    Vec2 midpoint_{0, 0.5f};
    Vec2 rate_{1, 0};
    bool reverse_ = false;
};

// A layer that draws its children clipped to its own rectangle.
class ClippingLayer : public Layer {
public:
    static Ptr<ClippingLayer> create(const Size& s);
    void visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               const Color3B& parentColor) override;
};

}  // namespace eng
