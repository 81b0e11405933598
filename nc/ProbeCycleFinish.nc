{{#mk1ReprobeRetract}}
G91 G0 {{axis}}{{mk1ReprobeRetract}}
G38.2 {{axis}}{{pos}} F20
{{/mk1ReprobeRetract}}
{{#retract}}
G91 G0 {{axis}}{{retract}}
{{/retract}}
