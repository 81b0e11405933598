{"jog{{axis}}":{{pos}}}
