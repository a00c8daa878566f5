/*
 * Checks the plain value types behind the game's objects without running a game: vector
 * arithmetic, the circle hit test, the state a new record starts in, the texture chosen by colour,
 * and random draws. Each test builds its own records, so none relies on another having run first.
 * Timers are checked against half-open ranges rather than single values.
 */
#include <gtest/gtest.h>

#include "game/objects.h"

TEST(Vec2f, Operations) {
    Vec2f v(3, 4);
    EXPECT_EQ(v.LengthSquared(), 25.0f);
    EXPECT_EQ(v.Length(), 5.0f);
    Vec2f n = v.Normalized();
    // 3, 4 and 5 are exact in a float, so the lengths above can be compared with EXPECT_EQ; 0.6
    // and 0.8 are not.
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_EQ(v.x, 3.0f);  // Normalized leaves the vector as it was

    Vec2f a(1, 2), b(10, 20);
    Vec2f sum = a + b, diff = b - a, scaled = a * 3.0f, divided = b / 4.0f;
    EXPECT_EQ(sum.x, 11.0f);
    EXPECT_EQ(diff.y, 18.0f);
    EXPECT_EQ(scaled.y, 6.0f);
    EXPECT_EQ(divided.x, 2.5f);
    // (1, 2) + (10, 20) = (11, 22), and half of that is (5.5, 11).
    a += b;
    a /= 2.0f;
    EXPECT_EQ(a.x, 5.5f);
    EXPECT_EQ(a.y, 11.0f);
}

TEST(Collision, TouchesAtTheSumOfRadiiOverRootTwo) {
    sGameObj a, b;
    a.radius = b.radius = 10;
    // The limit is 20 / √2, about 14.142. 14.14² = 199.94 is below 200 and hits; 14.2² = 201.64
    // misses.
    const struct { float distance; bool hit; } cases[] = {
        {0.0f, true}, {14.0f, true}, {14.14f, true}, {14.2f, false}, {100.0f, false},
    };
    for (auto c : cases) {
        b.pos = Vec2f(c.distance, 0);
        EXPECT_EQ(a.CollidesWith(b), c.hit) << c.distance;
        EXPECT_EQ(b.CollidesWith(a), c.hit) << c.distance;  // symmetric
    }
    // Exactly at the limit is not a hit: 10² + 10² = 200 = 0.5 × 20².
    b.pos = Vec2f(10, 10);
    EXPECT_FALSE(a.CollidesWith(b));
}

TEST(ObjectRecords, ConstructionDefaults) {
    sEnemy e;
    EXPECT_EQ(e.missileIndex, -1);
    EXPECT_EQ(e.chainOrder, 0);
    EXPECT_TRUE(e.inUse);
    EXPECT_TRUE(e.selectable);
    EXPECT_GE(e.fireTimer, 2000);
    EXPECT_LT(e.fireTimer, 4000);
    sDangerSpawn s;
    EXPECT_GE(s.waveTimer, 6000);
    EXPECT_LT(s.waveTimer, 8000);
    sPlayerProjectiles p;
    EXPECT_FALSE(p.inUse);
    EXPECT_EQ(p.targetIndex, -1);
    sDangerDot d;
    EXPECT_FALSE(d.inUse);
    sAttachedDot a;
    EXPECT_FALSE(a.inUse);
    EXPECT_EQ(e.color, 0);
    EXPECT_EQ(e.pos.x, 0.0f);
}

TEST(ObjectRecords, ApplyColorTexture) {
    sEnemy e;
    e.texture = "plain.png";
    e.colorTexture1 = "one.png";
    e.colorTexture2 = "two.png";
    e.colorTexture3 = "three.png";
    // Colour 4 stands for a value outside 1 to 3, which leaves the plain texture in place.
    const struct { int color; const char* texture; } cases[] = {
        {0, "plain.png"}, {4, "plain.png"}, {1, "one.png"}, {2, "two.png"}, {3, "three.png"},
    };
    for (auto c : cases) {
        // ApplyColorTexture overwrites texture, so each row needs a fresh copy.
        sEnemy copy = e;
        copy.color = c.color;
        copy.ApplyColorTexture();
        EXPECT_EQ(copy.texture, c.texture) << c.color;
    }
    sDangerDot d;
    d.colorTexture3 = "dot3.png";
    d.color = 3;
    d.ApplyColorTexture();
    EXPECT_EQ(d.texture, "dot3.png");
    sDangerSpawn s;
    s.colorTexture2 = "spawn2.png";
    s.color = 2;
    s.ApplyColorTexture();
    EXPECT_EQ(s.texture, "spawn2.png");
}

TEST(ObjectRecords, CopiesOwnTheirStrings) {
    sEnemy a;
    a.texture = "enemy.png";
    a.markerTexture = "marker.png";
    a.fireTimer = 1234;
    sEnemy b = a;
    b.texture = "other.png";
    EXPECT_EQ(a.texture, "enemy.png");
    EXPECT_EQ(b.markerTexture, "marker.png");
    EXPECT_EQ(b.fireTimer, 1234);
    sEnemy c;
    c = a;
    // Writing into the string in place would show up in a if the two shared a buffer.
    c.markerTexture[0] = 'X';
    EXPECT_EQ(a.markerTexture, "marker.png");
}

TEST(RandRange, NonPositiveRangesAddNothing) {
    EXPECT_EQ(RandRange(0), 0);
    EXPECT_EQ(RandRange(-5), 0);
    for (int i = 0; i < 100; ++i) {
        int v = RandRange(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
}
