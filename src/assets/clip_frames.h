#pragma once
// Where the labels and frame actions of the animated clips stand, shared by their timelines
// and their looks so that a look always matches the stretch its frame belongs to.

namespace halvo {

// The robot's body, 366 frames. A loop's last frame carries the action that jumps back, so
// it is never shown: the idle cycle shows 1..31, the roll 43..72, the jump 84..102.
struct PlayerFrames {
    static constexpr int FRAMES = 366;
    static constexpr int IDLE = 1, IDLEEND = 32;                        // loops at 32
    static constexpr int ROLLSTART = 33, ROLL = 43, ROLLEND = 73;       // loops at 73
    static constexpr int JUMPSTART = 74, JUMP = 84, JUMPEND = 103;      // loops at 103
    static constexpr int WIN = 104, WINEND = 180;                       // holds at 180
    static constexpr int DEAD = 181, DEADEND = 252;                     // holds at 252
    static constexpr int PICKUP = 253, PICKUPEND = 272;                 // back to idle
    static constexpr int LAYING = 273, LAYINGEND = 366;                 // loops at 366
    // The dying stretch's sparks and smoke, and the frame the head starts to squint.
    static constexpr int SPARKS[] = {190, 198, 215, 231};
    static constexpr int SMOKES[] = {194, 199, 201, 205, 213, 224, 226, 234, 239, 247};
    static constexpr int HEADSQUINT = 218;
};

// The robot's head, 45 frames: "idle" and "blink" each run into a frame that chooses the
// next face; "squint" runs into the hold.
struct PlayerHeadFrames {
    static constexpr int FRAMES = 45;
    static constexpr int IDLE = 1, IDLECHOICE = 20, BLINK = 21, BLINKCHOICE = 31, SQUINT = 32,
                         HOLD = 45;
};

// The monster, 143 frames.
struct EnemyFrames {
    static constexpr int FRAMES = 143;
    static constexpr int IDLE = 1, IDLESOUND = 26, IDLEEND = 51;            // loops at 51
    static constexpr int STARTCRAWL = 52, ATTACKSOUND = 56;
    static constexpr int CRAWL = 70, CRAWLEND = 88;                        // loops at 88
    static constexpr int STEPS[] = {73, 76, 79, 82, 85};
    static constexpr int DEAD = 89, DIESOUND = 96, DEADEND = 131;          // stops at 131
    static constexpr int STARTIDLE = 132, STARTIDLEEND = 143;              // on to idle
};

// The block clip, 50 frames: its still looks, then the tube closing and opening.
struct BlockFrames {
    static constexpr int FRAMES = 50;
    static constexpr int PLAIN = 1, INVIS = 2, LAVA = 3, DOORELEC = 4, DOORKEYRED = 5,
                         DOORKEYBLUE = 6, DOORKEYGREEN = 7;
    static constexpr int TUBE = 10, TUBECLOSED = 18, TUBEEND = 30;         // stops at 30
    static constexpr int TUBEOPEN = 31, TUBEOPENED = 42, TUBEOPENEND = 50;  // stops at 50
};

}  // namespace halvo
