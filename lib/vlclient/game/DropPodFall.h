// The server's drop-pod launch handed to the pod it names.
#pragma once

class DropPodFreeFallingMessage;
class GameObject;

// Starts the fall of the pod (a flight vehicle with a client object) from the message's drop position along
// its velocity's direction (zero stays zero), with its camera point and angles; anything else is left alone.
void StartDropPodFall(GameObject* pod, const DropPodFreeFallingMessage& message);
