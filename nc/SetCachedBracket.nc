{"g57": {"x": {{bottomLeftX}}, "y": {{bottomLeftY}}, "z": {{topLeftX}}, "a": {{topLeftY}}}}
{"g58": {"x": {{bottomRightX}}, "y": {{bottomRightY}}, "z": {{topRightX}}, "a": {{topRightY}}}}
