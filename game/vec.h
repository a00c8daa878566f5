// Float vector math shared by everything that moves or draws.
#pragma once

// The world's sine and cosine: the same bits on every platform, accurate to
// about an ulp of a double for |v| up to 2^19 pi/2 (beyond: repeatable only).
double Sine(double v);
double Cosine(double v);

// Float versions: computed in double, rounded to the nearest float.
float FCos(float v);
float FSin(float v);
float FSqrt(float v);

struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;

    Vec2f() = default;
    Vec2f(float x_, float y_) : x(x_), y(y_) {}

    void Set(float x_, float y_) { x = x_; y = y_; }

    Vec2f operator+(const Vec2f& b) const { return Vec2f(x + b.x, y + b.y); }
    Vec2f operator-(const Vec2f& b) const { return Vec2f(x - b.x, y - b.y); }
    Vec2f operator*(float s) const { return Vec2f(x * s, y * s); }
    Vec2f operator/(float s) const { return Vec2f(x / s, y / s); }
    Vec2f& operator+=(const Vec2f& b) { x += b.x; y += b.y; return *this; }
    Vec2f& operator/=(float s) { x /= s; y /= s; return *this; }

    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return FSqrt(x * x + y * y); }
    void Normalize() {
        float k = 1.0f / Length();
        x = x * k;
        y = y * k;
    }
    Vec2f Normalized() const {
        Vec2f v(*this);
        v.Normalize();
        return v;
    }
};

struct Color4f {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
