import QtQuick 2.11
import QtTest 1.2
import Zentraloq 1.0

// A conversational plan made in QML faces the stock; pages tell such plans
// apart by their class name and set the facing kind as a number.
Item {
    OConversationalCAMPlan { id: plan }

    TestCase {
        name: "OConversationalCAMPlan"

        function test_madeInQmlItFacesTheStock() {
            compare(plan.conversationalCAMType, OConversationalCAMPlan.FACING)
            verify(plan.toString().indexOf("OConversationalCAMPlan") === 0)
            compare(plan.facingDepth, 0.15)
            compare(plan.holeRadius, -1)
            plan.facingTypeAsInt = 7
            compare(plan.facingTypeAsInt, 1)
            plan.facingTypeAsInt = 2
            compare(plan.facingTypeAsInt, 2)
        }
    }
}
