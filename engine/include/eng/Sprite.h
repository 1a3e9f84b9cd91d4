#pragma once
// Sprite frames, the frame cache (.plist sheets), animations and sprites.
#include <map>
#include <string>
#include <vector>

#include "eng/LoadError.h"
#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    static Ptr<SpriteFrame> create(Texture2D* tex, const Rect& rectInPixels);
    Texture2D* getTexture() const { return tex_; }
    const Rect& getRect() const { return rect_; }     // texels in the texture
    Size getOriginalSize() const { return original_; }  // untrimmed size
    Vec2 getOffset() const { return offset_; }
    void setOriginalSize(Size s) { original_ = s; }
    void setOffset(Vec2 o) { offset_ = o; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }

private:
    Ptr<Texture2D> tex_;
    Rect rect_;
    Size original_;
    Vec2 offset_;
    bool rotated_ = false;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Loads every frame of the sheet (the texture named by the plist's metadata, next to it).
    // False when the sheet or its picture can't be used, the reason in lastError()
    // (eng/LoadError.h); frames it cannot use are skipped with a warning of their own.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    const std::string& lastError() const { return error_.text(); }
    bool isPlistLoaded(const std::string& plistPath) const;
    void addSpriteFrame(SpriteFrame* f, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null + log when absent
    void removeAll();

private:
    std::map<std::string, Ptr<SpriteFrame>> frames_;
    std::map<std::string, bool> loaded_;
    LoadError error_;
};

class Animation : public Ref {
public:
    static Ptr<Animation> create(const std::vector<Ptr<SpriteFrame>>& frames, float delayPerUnit,
                                 unsigned loops = 1);
    // Frames by name from the frame cache, e.g. printf-style "coin_anim%02d.png".
    static Ptr<Animation> createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                               unsigned loops = 1);
    const std::vector<Ptr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const { return delay_ * frames_.size() * loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }

private:
    std::vector<Ptr<SpriteFrame>> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class Sprite : public Node {
public:
    static Ptr<Sprite> create();
    // A file path or, when no such file exists, a sprite frame name. Null when neither.
    static Ptr<Sprite> create(const std::string& path);
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static Ptr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static Ptr<Sprite> createWithTexture(Texture2D* tex);
    Sprite();

    void setSpriteFrame(SpriteFrame* f);
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    void setTexture(Texture2D* tex);  // whole texture
    bool setTexture(const std::string& path);
    Texture2D* getTexture() const;
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendAdditive(bool a) { additive_ = a; }

    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) override;

protected:
    Ptr<SpriteFrame> frame_;
    bool flipX_ = false, flipY_ = false, additive_ = false;
};

// A node whose children are all sprites of one texture; drawn as one batch.
class SpriteBatchNode : public Node {
public:
    static Ptr<SpriteBatchNode> create(Texture2D* tex);
    Texture2D* getTexture() const { return tex_; }
protected:
    Ptr<Texture2D> tex_;
};

}  // namespace eng
